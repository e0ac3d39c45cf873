# The web page (make web): the game compiled to wavestrike.{js,wasm,worker.js}, its content as a
# preloaded data package (wavestrike.data), and the page around it (web/: index.html, its
# script, the web app manifest, icons made by a content tool, and a service worker that caches
# every file of this build) in WS_WEB_OUT.
set(WS_WEB_OUT ${CMAKE_BINARY_DIR}/.. CACHE PATH "Where the page is written")
get_filename_component(WS_WEB_OUT ${WS_WEB_OUT} ABSOLUTE)
set_target_properties(wavestrike PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WS_WEB_OUT} SUFFIX ".js")

# The game's content, without the tools that make it.
file(GLOB_RECURSE WS_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
list(FILTER WS_CONTENT_FILES EXCLUDE REGEX "/content/tools/")
set_property(TARGET wavestrike APPEND PROPERTY LINK_DEPENDS ${WS_CONTENT_FILES})

target_link_options(wavestrike PRIVATE
  # Enough workers for every thread the game starts, made before main runs: a thread started
  # later would wait for the page to return to the browser, and main's waits would never end.
  -sPTHREAD_POOL_SIZE=8
  -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=1073741824
  -sENVIRONMENT=web,worker
  -sEXIT_RUNTIME=0
  -lidbfs.js
  -sFETCH=1
  # What SDL's web audio calls, which Emscripten's own SDL port would pull in (in a file: the
  # names start with "$").
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ccall\",\"UTF8ToString\"]"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  # The benchmark's scene set-up, so the page can time a full wave as the window does.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/bench/desktop_wave.scn@/bench/desktop_wave.scn"
  "--exclude-file=*/content/tools*")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The page is made again when the game is linked again or one of the page's own files changed
# (an edit of page.js alone must reach build-web/ too).
set(WS_PAGE_FILES index.html page.js manifest.webmanifest sw.js)
list(TRANSFORM WS_PAGE_FILES PREPEND ${CMAKE_SOURCE_DIR}/web/)
add_custom_command(OUTPUT ${WS_WEB_OUT}/sw.js
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/content/tools/make_web_icons.py ${WS_WEB_OUT}/icons
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/web/make_page.py ${CMAKE_SOURCE_DIR}/web ${WS_WEB_OUT}
  DEPENDS wavestrike ${WS_PAGE_FILES} ${CMAKE_SOURCE_DIR}/scripts/web/make_page.py
          ${CMAKE_SOURCE_DIR}/content/tools/make_web_icons.py
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${WS_WEB_OUT}/sw.js)
