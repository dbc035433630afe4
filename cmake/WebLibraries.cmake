# The C libraries of the WebAssembly build, made by scripts/setup-web from Debian's sources.
# They are linked by their full paths: a -lSDL2_mixer on emcc's command line would be taken
# over by emscripten's own ports, which fetch from the internet.
# Defines the same target names the desktop build gets from find_package.
set(QT_WEB_PREFIX "$ENV{QT_WEB_PREFIX}" CACHE PATH "Prefix of the web libraries (scripts/setup-web)")
if(NOT QT_WEB_PREFIX OR NOT EXISTS "${QT_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "QT_WEB_PREFIX must name the web libraries' prefix; run scripts/setup-web")
endif()

function(qt_web_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(paths)
  foreach(lib ${ARG_LIBS})
    set(path "${QT_WEB_PREFIX}/lib/${lib}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "web library ${path} is missing; run scripts/setup-web")
    endif()
    list(APPEND paths "${path}")
  endforeach()
  set(includes)
  foreach(inc ${ARG_INCLUDES})
    list(APPEND includes "${QT_WEB_PREFIX}/${inc}")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                             INTERFACE_LINK_LIBRARIES "${paths};${ARG_DEPS}")
endfunction()

qt_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES include/SDL2 include)
qt_web_library(freetype LIBS libfreetype.a INCLUDES include/freetype2)
qt_web_library(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a INCLUDES include/SDL2 DEPS freetype SDL2::SDL2)
qt_web_library(SDL2_image::SDL2_image LIBS libSDL2_image.a INCLUDES include/SDL2 DEPS SDL2::SDL2)
qt_web_library(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a INCLUDES include/SDL2 DEPS SDL2::SDL2)
qt_web_library(box2d::box2d LIBS libbox2d.a INCLUDES include)
qt_web_library(nlohmann_json::nlohmann_json INCLUDES include)
qt_web_library(OpenSSL::Crypto LIBS libcrypto.a INCLUDES include)
qt_web_library(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES include)

