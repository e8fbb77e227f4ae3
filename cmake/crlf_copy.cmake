# Copies a text file with its line ends as CR LF, as Windows editors show text.
#
#   cmake -DFROM=file -DTO=file -P crlf_copy.cmake
file(READ ${FROM} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")
