# What is installed, and the packages made of it: a Debian package from the
# Linux build (cpack -G DEB) and a ZIP from the Windows build (cpack -G ZIP).
include(GNUInstallDirs)

if(WIN32)
  # A folder a user unpacks and runs from: the programs, a short README.txt
  # of their own, the full README and the licence, all as text with CR LF
  # line ends, the example scenes and the README's picture.
  install(TARGETS zandrel zandrel-check RUNTIME DESTINATION .)
  set(windows_dir ${PROJECT_BINARY_DIR}/windows)
  add_custom_command(OUTPUT ${windows_dir}/README.txt
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${PROJECT_SOURCE_DIR}/docs/README-windows.txt.in
            -DREADME=${PROJECT_SOURCE_DIR}/README.md -DVERSION=${PROJECT_VERSION} -DTO=${windows_dir}/README.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_readme.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/README-windows.txt.in ${PROJECT_SOURCE_DIR}/README.md
            ${PROJECT_SOURCE_DIR}/cmake/windows_readme.cmake VERBATIM)
  set(windows_texts ${windows_dir}/README.txt)
  foreach(text README.md LICENSE.txt)
    set(from ${PROJECT_SOURCE_DIR}/${text})
    if(text STREQUAL LICENSE.txt)
      set(from ${PROJECT_SOURCE_DIR}/LICENSE)
    endif()
    add_custom_command(OUTPUT ${windows_dir}/${text}
      COMMAND ${CMAKE_COMMAND} -DFROM=${from} -DTO=${windows_dir}/${text} -P ${PROJECT_SOURCE_DIR}/cmake/crlf_copy.cmake
      DEPENDS ${from} ${PROJECT_SOURCE_DIR}/cmake/crlf_copy.cmake VERBATIM)
    list(APPEND windows_texts ${windows_dir}/${text})
  endforeach()
  add_custom_target(windows_texts ALL DEPENDS ${windows_texts})
  install(FILES ${windows_texts} DESTINATION .)
  install(FILES examples/keep.pov examples/mistakes.pov DESTINATION examples)
  # The README's picture, where its link looks for it.
  install(FILES docs/keep.svg DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zandrel-${PROJECT_VERSION}-windows-x86_64)
else()
  install(TARGETS zandrel zandrel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Manual pages compressed, as man and Debian take them.
  find_program(ZANDREL_GZIP gzip)
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zandrel)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  foreach(page zandrel.1 zandrel-check.1)
    if(ZANDREL_GZIP)
      add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
        COMMAND ${ZANDREL_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/${page} > ${PROJECT_BINARY_DIR}/man/${page}.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page})
      list(APPEND compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
    else()
      install(FILES docs/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
  if(ZANDREL_GZIP)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/changelog.gz
      COMMAND ${ZANDREL_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/changelog > ${PROJECT_BINARY_DIR}/man/changelog.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog)
    add_custom_target(compressed_docs ALL DEPENDS ${compressed} ${PROJECT_BINARY_DIR}/man/changelog.gz)
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_BINARY_DIR}/man/changelog.gz DESTINATION ${doc_dir})
  endif()
  install(FILES README.md DESTINATION ${doc_dir})
  install(FILES LICENSE DESTINATION ${doc_dir} RENAME copyright)
  install(FILES examples/keep.pov examples/mistakes.pov DESTINATION ${doc_dir}/examples)
  # The README's picture, where its link looks for it.
  install(FILES docs/keep.svg DESTINATION ${doc_dir}/docs)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
endif()

set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VENDOR "the Zandrel developers")
set(CPACK_PACKAGE_CONTACT "The Zandrel developers <developers@zandrel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Moray POV-Ray scenes into Quake map source files")
set(CPACK_PACKAGE_DESCRIPTION "zandrel reads a scene in POV-Ray's language as the Moray modeller exports it
and writes a Quake map source file (.map) for the map compilers: every box
becomes a brush of the world entity, the camera the player start and every
light source a light entity. zandrel-check tells, line by line, what zandrel
does with a scene: what it skips, what it reads out of step, and what the map
compilers will not like.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
