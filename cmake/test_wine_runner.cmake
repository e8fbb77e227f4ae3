# The Wine runner starts again only what Wine itself could not start: a
# program that ran keeps its status and output, however it ended, and runs
# once.
#
#   cmake -DRUNNER=run_under_wine.sh -DSCRATCH=dir -P test_wine_runner.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(WRITE ${SCRATCH}/not-a-program.exe "text, not a program\n")

set(failures "")
# NAME, the status expected, how many starts, then the command.
function(expect name status starts)
  execute_process(COMMAND sh ${RUNNER} ${ARGN} WORKING_DIRECTORY ${SCRATCH}
                  RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX MATCHALL "starting it again" again "${err}")
  list(LENGTH again retries)
  math(EXPR got_starts "${retries} + 1")
  if(NOT got STREQUAL status OR NOT got_starts EQUAL starts)
    set(failures "${failures}\n${name}: status ${got} after ${got_starts} starts, expected ${status} after ${starts}\n"
                 "standard output: ${out}\nstandard error: ${err}" PARENT_SCOPE)
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

expect("a program Wine cannot find" 53 3 ${SCRATCH}/missing.exe)
expect("a file Wine cannot load as a program" 1 3 ${SCRATCH}/not-a-program.exe)
expect("a program that fails" 7 1 cmd.exe /c exit 7)
expect("a program that fails with 1 and writes nothing" 1 1 cmd.exe /c exit 1)
expect("a program that writes as Wine does and fails" 1 1 cmd.exe /c "echo wine: failed to open && exit 1")
expect("a program that succeeds" 0 1 cmd.exe /c echo passed)
if(NOT output MATCHES "^passed\r?\n$")
  set(failures "${failures}\nthe output of a program that succeeds is \"${output}\"")
endif()

file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
