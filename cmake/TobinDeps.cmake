find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

# HTTP and HTTPS requests through libcurl (platform/net only, mapped at the first request).
find_package(CURL REQUIRED)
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


# Glyphs of the platform's fonts: faces found through fontconfig, drawn by FreeType.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

# Each shared library a process names costs its start-up a mapping, its
# relocations and a few page faults before main runs; on a short run that is
# most of the time. Builds without the sanitizers link the C libraries (the
# fonts' too) from their static archives, which the -dev packages above ship,
# and TobinRun the C++ run time too (top-level CMakeLists.txt); code of them
# that a run does not call costs it nothing. Sanitized builds keep them
# shared, as the sanitizers' run time expects.
if(NOT TOBIN_SANITIZE)
  # tobin_link_static(TARGET archive...): TARGET links these archives instead,
  # when every one of them is found; otherwise it stays as it is.
  function(tobin_link_static target)
    set(archives)
    foreach(name IN LISTS ARGN)
      find_library(TOBIN_STATIC_${name} NAMES lib${name}.a)
      if(NOT TOBIN_STATIC_${name})
        message(STATUS "lib${name}.a not found: ${target} stays shared")
        return()
      endif()
      list(APPEND archives ${TOBIN_STATIC_${name}})
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${archives})
    else()
      # An imported library of one file (PNG::PNG, Freetype::Freetype): the
      # first archive takes its place, the others (what the shared library
      # named itself) follow it in its link interface.
      list(POP_FRONT archives archive)
      foreach(config "" _RELEASE _DEBUG _RELWITHDEBINFO _MINSIZEREL)
        get_target_property(location ${target} IMPORTED_LOCATION${config})
        if(location)
          set_property(TARGET ${target} PROPERTY IMPORTED_LOCATION${config} ${archive})
        endif()
      endforeach()
      if(archives)
        set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${archives})
      endif()
    endif()
  endfunction()
  tobin_link_static(ZLIB::ZLIB z)
  tobin_link_static(PNG::PNG png16)
  tobin_link_static(PkgConfig::TURBOJPEG turbojpeg)
  tobin_link_static(PkgConfig::FFI ffi)
  tobin_link_static(PkgConfig::IMGUI imgui stb)
  tobin_link_static(PkgConfig::VORBISFILE vorbisfile vorbis ogg)
  tobin_link_static(Freetype::Freetype freetype png16 z brotlidec brotlicommon)
  tobin_link_static(Fontconfig::Fontconfig fontconfig freetype expat png16 z brotlidec brotlicommon)
endif()
