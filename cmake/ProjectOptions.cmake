# Compiler settings shared by every target of the tree.

# Sources are UTF-8; every narrow string literal is GBK at run time, as the
# program's peers, ini files and logs expect. GB18030 is named because it is
# byte-identical to GBK for every GBK character and also encodes the few
# characters the standard headers use that GBK lacks (the micro sign of <chrono>).
add_compile_options(-finput-charset=UTF-8 -fexec-charset=GB18030)

add_compile_options(-Wall -Wextra)
option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# SANITIZE=address,undefined or SANITIZE=thread
set(SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${SANITIZE})
endif()

# A folder whose sources are all the .cpp files in it (and in the given
# sub-folders) becomes one static library; an empty folder an interface one.
function(project_folder_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXCLUDE;LINK" ${ARGN})
  # An explicit SOURCES list, even an empty one, replaces the folder's glob.
  if(NOT ARG_SOURCES AND NOT "SOURCES" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()
