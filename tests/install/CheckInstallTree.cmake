# Installs the build into a fresh folder (DESTDIR, prefix /usr, as the package does) and
# compares the installed files with the list beside this script, in both directions.
#   cmake -DBUILD_DIR=... -DROOT=... -DEXPECTED=... -P CheckInstallTree.cmake
foreach(var BUILD_DIR ROOT EXPECTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${ROOT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*)
list(SORT installed)
file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
list(SORT expected)

set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
set(extra ${installed})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
  list(JOIN missing "\n  " missing_text)
  list(JOIN extra "\n  " extra_text)
  message(FATAL_ERROR "install tree differs\nmissing:\n  ${missing_text}\nnot listed:\n  ${extra_text}")
endif()

# Both programs run from where they were installed (--version needs no display), and every
# picture is a PNG of the size its folder names.
foreach(program ridgel ridgel-cli)
  execute_process(COMMAND ${ROOT}/usr/bin/${program} --version
    RESULT_VARIABLE status OUTPUT_VARIABLE version ERROR_VARIABLE error)
  if(NOT status EQUAL 0 OR NOT version MATCHES "^${program} [0-9]")
    message(FATAL_ERROR "${program} --version: status ${status}, '${version}' '${error}'")
  endif()
endforeach()
foreach(file IN LISTS installed)
  if(file MATCHES "/([0-9]+)x([0-9]+)/apps/ridgel\\.png$")
    set(side ${CMAKE_MATCH_1})
    file(READ ${ROOT}/${file} header LIMIT 24 HEX)
    # The PNG signature, then the IHDR chunk with width and height as 32-bit big-endian.
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL side OR NOT height EQUAL side)
      message(FATAL_ERROR "${file}: not a ${side} x ${side} PNG (${signature}, ${width} x ${height})")
    endif()
  endif()
endforeach()
list(LENGTH installed count)
message(STATUS "${ROOT}: ${count} files, as listed")
