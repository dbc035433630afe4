# The browser build's output: a folder that any static web server can serve.
#   site/index.html          the page (web/index.html)
#   site/quarterturn.js      the game's loader, with web/pre.js (storage, arguments) inside
#   site/quarterturn.wasm    the game
#   site/quarterturn.data    the assets, unpacked into the page's file system at /assets
set(QT_WEB_SITE "${CMAKE_BINARY_DIR}/site")
file(WRITE "${CMAKE_BINARY_DIR}/web_library_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
file(GLOB_RECURSE QT_WEB_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_target_properties(quarterturn PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${QT_WEB_SITE}")
set_property(TARGET quarterturn APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js
                                                         ${QT_WEB_ASSET_FILES})
target_link_options(quarterturn PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sMINIFY_HTML=0
  # SDL 2.26's audio calls both; without them the page throws at the first sound. Read from
  # a file: the names' "$" does not survive the build tool's and the shell's quoting.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web_library_funcs.json"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *.md"
  "SHELL:--exclude-file *.txt"
  # The bot's proofs are the tests' evidence that every level can be finished; the game never
  # reads them, and they would add 2.4 MB to every player's download.
  "SHELL:--exclude-file */assets/proofs")

# Files beside the game in the site folder, copied whenever they change.
set(QT_WEB_PAGE_FILES index.html manifest.webmanifest)
set(QT_WEB_PAGE_OUTPUTS)
foreach(f ${QT_WEB_PAGE_FILES})
  add_custom_command(OUTPUT "${QT_WEB_SITE}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${f}" "${QT_WEB_SITE}/${f}"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/${f}")
  list(APPEND QT_WEB_PAGE_OUTPUTS "${QT_WEB_SITE}/${f}")
endforeach()
add_custom_command(OUTPUT "${QT_WEB_SITE}/icon.png"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/packaging/icons/quarterturn-256.png"
          "${QT_WEB_SITE}/icon.png"
  DEPENDS "${CMAKE_SOURCE_DIR}/packaging/icons/quarterturn-256.png")
list(APPEND QT_WEB_PAGE_OUTPUTS "${QT_WEB_SITE}/icon.png")
add_custom_target(web_page ALL DEPENDS ${QT_WEB_PAGE_OUTPUTS})
add_dependencies(quarterturn web_page)
