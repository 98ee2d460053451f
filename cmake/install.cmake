# Installation and the Debian package (native build only): parvelc and
# parvel-sim in bin/, the two Windows runtimes (each with parvel-spy.exe) in
# share/parvel/win32/ and share/parvel/win64/ (where parvelc looks for them, relative to itself),
# the README and the docs in share/doc/parvel/.
#
# The runtimes come from the win32 and win64 builds: tools/install.sh
# builds all three presets first. Other places may be given with
# -DPARVEL_WIN32_RUNTIME=... and -DPARVEL_WIN64_RUNTIME=...
include(GNUInstallDirs)

set(PARVEL_WIN32_RUNTIME "${CMAKE_SOURCE_DIR}/build/win32/parvel.exe" CACHE FILEPATH
    "The 32-bit runtime to install (parvel.exe of the win32 preset)")
set(PARVEL_WIN64_RUNTIME "${CMAKE_SOURCE_DIR}/build/win64/parvel.exe" CACHE FILEPATH
    "The 64-bit runtime to install (parvel.exe of the win64 preset)")
# The window spy is installed beside each runtime, for Windows users of the
# share/ tree; a tree built without it installs without it.
get_filename_component(PARVEL_WIN32_DIR ${PARVEL_WIN32_RUNTIME} DIRECTORY)
get_filename_component(PARVEL_WIN64_DIR ${PARVEL_WIN64_RUNTIME} DIRECTORY)

install(TARGETS parvelc parvel-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PARVEL_WIN32_RUNTIME} DESTINATION ${CMAKE_INSTALL_DATADIR}/parvel/win32
        RENAME parvel.exe)
install(FILES ${PARVEL_WIN64_RUNTIME} DESTINATION ${CMAKE_INSTALL_DATADIR}/parvel/win64
        RENAME parvel.exe)
install(FILES ${PARVEL_WIN32_DIR}/parvel-spy.exe DESTINATION ${CMAKE_INSTALL_DATADIR}/parvel/win32
        OPTIONAL)
install(FILES ${PARVEL_WIN64_DIR}/parvel-spy.exe DESTINATION ${CMAKE_INSTALL_DATADIR}/parvel/win64
        OPTIONAL)
# The editors' files: all of them under share/parvel/editors/, and the Vim
# files where Vim (share/vim/vimfiles) and Neovim (share/nvim/site) look.
install(DIRECTORY ${CMAKE_BINARY_DIR}/editors/ DESTINATION ${CMAKE_INSTALL_DATADIR}/parvel/editors)
foreach(vim_dir vim/vimfiles nvim/site)
  install(FILES ${CMAKE_BINARY_DIR}/editors/vim/syntax/parvel.vim
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${vim_dir}/syntax)
  install(FILES ${CMAKE_BINARY_DIR}/editors/vim/ftdetect/parvel.vim
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${vim_dir}/ftdetect)
endforeach()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME parvel)
set(CPACK_PACKAGE_VENDOR "Parvel")
set(CPACK_PACKAGE_CONTACT "Parvel <parvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compiler and simulated test bench for desktop-automation scripts")
set(CPACK_PACKAGE_DESCRIPTION
    "parvelc turns a script into one Windows program; parvel-sim tries a script on a\n"
    "simulated desktop in a sandbox. Both Windows runtimes (32-bit and 64-bit) come along.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wine)
set(CPACK_GENERATOR DEB)
include(CPack)
