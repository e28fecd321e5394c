find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFI REQUIRED IMPORTED_TARGET libffi)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_include_directories(SDL2::SDL2 INTERFACE ${SDL2_INCLUDE_DIRS})
  target_link_libraries(SDL2::SDL2 INTERFACE ${SDL2_LIBRARIES})
endif()
find_package(OpenGL REQUIRED)

# Dear ImGui as Debian ships it: one static library holding the core and the
# SDL2 and OpenGL3 back ends (the latter loads GL entry points with dlopen).
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
if(NOT TARGET Tobin::ImGui)
  add_library(Tobin::ImGui INTERFACE IMPORTED)
  target_link_libraries(Tobin::ImGui INTERFACE PkgConfig::IMGUI SDL2::SDL2 OpenGL::GL ${CMAKE_DL_LIBS})
endif()

# Picture decoders: PNG through libpng, JPEG through libjpeg-turbo's TurboJPEG API.
find_package(PNG REQUIRED)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

# Ogg Vorbis sound data through vorbisfile.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
