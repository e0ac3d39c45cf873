# The web build's libraries: built for WebAssembly from Debian's source packages by
# scripts/web/build-deps.sh into WS_WEB_PREFIX, under the same target names the desktop build
# gets from pkg-config, so the layers link the same way on both.
if(NOT WS_WEB_PREFIX OR NOT EXISTS ${WS_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "WS_WEB_PREFIX must name the web libraries' folder (scripts/web/build-deps.sh prints it)")
endif()
set(P ${WS_WEB_PREFIX})
function(ws_web_target name)
  cmake_parse_arguments(T "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(T_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${T_INCLUDES}")
  endif()
  if(T_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${T_LIBS}")
  endif()
  if(T_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${T_DEFINES}")
  endif()
  if(T_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${T_OPTIONS}")
  endif()
endfunction()

ws_web_target(Threads::Threads)
ws_web_target(nlohmann_json::nlohmann_json INCLUDES ${P}/include)
ws_web_target(glm::glm INCLUDES ${P}/include)
ws_web_target(CLI11::CLI11 INCLUDES ${P}/include)
# spdlog and fmt as headers only: Debian's spdlog is built against a shared fmt.
ws_web_target(spdlog::spdlog INCLUDES ${P}/include DEFINES SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
ws_web_target(PkgConfig::SQLITE3 INCLUDES ${P}/include LIBS ${P}/lib/libsqlite3.a)
ws_web_target(PkgConfig::BULLET INCLUDES ${P}/include/bullet
              LIBS "${P}/lib/libBulletDynamics.a;${P}/lib/libBulletCollision.a;${P}/lib/libLinearMath.a")
# The browser's fetch stands in for libcurl (engine/WebClientFetch.cpp).
add_library(ws_curl_headers INTERFACE)
target_include_directories(ws_curl_headers SYSTEM INTERFACE ${P}/include)
ws_web_target(PkgConfig::PNG INCLUDES ${P}/include LIBS "${P}/lib/libpng16.a;${P}/lib/libz.a")
ws_web_target(PkgConfig::TURBOJPEG INCLUDES ${P}/include LIBS ${P}/lib/libturbojpeg.a)
ws_web_target(PkgConfig::SDL2 INCLUDES ${P}/include/SDL2 LIBS ${P}/lib/libSDL2.a)
ws_web_target(PkgConfig::SDL2_MIXER INCLUDES ${P}/include/SDL2 LIBS ${P}/lib/libSDL2_mixer.a)
# WebGL 2 is the browser's own; no loader.
ws_web_target(PkgConfig::EPOXY OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
ws_web_target(PkgConfig::FREETYPE INCLUDES ${P}/include/freetype2 LIBS ${P}/lib/libfreetype.a)
ws_web_target(PkgConfig::STB INCLUDES ${P}/include/stb LIBS ${P}/lib/libstb.a)
ws_web_target(PkgConfig::IMGUI INCLUDES ${P}/include/imgui LIBS ${P}/lib/libimgui.a)
ws_web_target(PkgConfig::TINYGLTF INCLUDES "${P}/include;${P}/include/stb" LIBS ${P}/lib/libtinygltf.a)
# The page's fonts are in the content package; there is no fontconfig.
ws_web_target(PkgConfig::FONTCONFIG)

# Threads are real in the page (SharedArrayBuffer, with the page served cross-origin isolated):
# the game's writer, web and ad threads run as on the desktop. Every object of a module with
# shared memory is built for it.
add_compile_options(-pthread)
add_link_options(-pthread)

# CMake knows no whole-archive link for Emscripten; wasm-ld takes the usual flags.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()

# What the toolchain's C++ library lacks of C++20 (web/include/).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
