find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFI REQUIRED IMPORTED_TARGET libffi)
# SDL's headers only: platform/ maps the library itself at the first SDL call
# (platform/window/sdl_library.cpp), so a run without a display never loads it
# nor the libraries it pulls in. Nothing links SDL2 directly: a second
# definition of its functions would take the calls of the ones defined there.
if(NOT TARGET Tobin::SDL2Headers)
  add_library(Tobin::SDL2Headers INTERFACE IMPORTED)
  if(TARGET SDL2::SDL2)
    get_target_property(sdl2_includes SDL2::SDL2 INTERFACE_INCLUDE_DIRECTORIES)
  else()
    set(sdl2_includes ${SDL2_INCLUDE_DIRS})
  endif()
  target_include_directories(Tobin::SDL2Headers INTERFACE ${sdl2_includes})
endif()
find_package(OpenGL REQUIRED)

# Dear ImGui as Debian ships it: one static library holding the core and the
# SDL2 and OpenGL3 back ends (the latter loads GL entry points with dlopen).
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
if(NOT TARGET Tobin::ImGui)
  add_library(Tobin::ImGui INTERFACE IMPORTED)
  target_link_libraries(Tobin::ImGui INTERFACE PkgConfig::IMGUI Tobin::SDL2Headers ${CMAKE_DL_LIBS})
endif()

# Picture decoders: PNG through libpng, JPEG through libjpeg-turbo's TurboJPEG API.
find_package(PNG REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

# Ogg Vorbis sound data through vorbisfile.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
