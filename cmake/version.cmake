# The version is written once: project(parvel VERSION ...) in CMakeLists.txt.
# This makes what carries it: PARVEL_GENERATED_DIR/parvel_version.h (for C++
# and the resource files) and the manifests of the Windows programs
# (resources/*.manifest.in, whose assembly identity holds the version).
#
# CMakeLists.txt includes it with PARVEL_GENERATED_DIR set. Builds outside
# CMake (tools/fuzz.sh) run it as a script, and it reads the version from
# CMakeLists.txt itself:
#   cmake -DPARVEL_GENERATED_DIR=DIR -P cmake/version.cmake
get_filename_component(PARVEL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(NOT PROJECT_VERSION)
  file(STRINGS ${PARVEL_SOURCE_ROOT}/CMakeLists.txt project_line
       REGEX "^project\\(parvel VERSION [0-9.]+")
  string(REGEX REPLACE "^project\\(parvel VERSION ([0-9.]+).*" "\\1" PROJECT_VERSION
                       "${project_line}")
  string(REPLACE "." ";" parts "${PROJECT_VERSION}")
  list(LENGTH parts count)
  list(GET parts 0 PROJECT_VERSION_MAJOR)
  set(PROJECT_VERSION_MINOR "")
  set(PROJECT_VERSION_PATCH "")
  if(count GREATER 1)
    list(GET parts 1 PROJECT_VERSION_MINOR)
  endif()
  if(count GREATER 2)
    list(GET parts 2 PROJECT_VERSION_PATCH)
  endif()
endif()
if(NOT PROJECT_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "no version found in project() of CMakeLists.txt")
endif()

set(PARVEL_VERSION "${PROJECT_VERSION}")
set(PARVEL_VERSION_MAJOR "${PROJECT_VERSION_MAJOR}")
set(PARVEL_VERSION_MINOR "${PROJECT_VERSION_MINOR}")
set(PARVEL_VERSION_PATCH "${PROJECT_VERSION_PATCH}")
# Numbers not written are 0.
if(NOT PARVEL_VERSION_MINOR)
  set(PARVEL_VERSION_MINOR 0)
endif()
if(NOT PARVEL_VERSION_PATCH)
  set(PARVEL_VERSION_PATCH 0)
endif()
# The four numbers of a Windows assembly identity.
set(PARVEL_VERSION_QUAD
    "${PARVEL_VERSION_MAJOR}.${PARVEL_VERSION_MINOR}.${PARVEL_VERSION_PATCH}.0")

configure_file(${PARVEL_SOURCE_ROOT}/cmake/parvel_version.h.in
               ${PARVEL_GENERATED_DIR}/parvel_version.h @ONLY)
foreach(manifest parvel parvel-spy)
  configure_file(${PARVEL_SOURCE_ROOT}/resources/${manifest}.manifest.in
                 ${PARVEL_GENERATED_DIR}/${manifest}.manifest @ONLY)
endforeach()
