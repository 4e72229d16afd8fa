# Building the web page (make web) with Debian's emscripten: its own toolchain file, found
# beside emcc, plus one fix-up. The link step runs emscripten's JavaScript optimiser
# under node, which needs Debian's node modules (acorn); a node that is not Debian's own
# does not look in /usr/share/nodejs, so the link is told where they are.
find_program(VELMORA_EMCC emcc REQUIRED)
get_filename_component(velmora_emcc_real ${VELMORA_EMCC} REALPATH)
get_filename_component(velmora_em_root ${velmora_emcc_real} DIRECTORY)
if(NOT EXISTS ${velmora_em_root}/cmake/Modules/Platform/Emscripten.cmake)
  set(velmora_em_root /usr/share/emscripten)
endif()
include(${velmora_em_root}/cmake/Modules/Platform/Emscripten.cmake)

if(EXISTS /usr/share/nodejs/acorn)
  set(velmora_node_path /usr/share/nodejs)
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    set(velmora_node_path "${velmora_node_path}:$ENV{NODE_PATH}")
  endif()
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${velmora_node_path})
endif()

# The forms layer reports failures as C++ exceptions, which its dispatcher catches: they
# must be caught here too (emscripten's default only aborts on a throw).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
