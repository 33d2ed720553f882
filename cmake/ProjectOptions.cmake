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

# Debug sections are written compressed: the test programs link every
# library statically and would otherwise fill gigabytes per build folder.
add_link_options(-Wl,--compress-debug-sections=zlib)

include(${CMAKE_CURRENT_LIST_DIR}/FolderLibrary.cmake)
