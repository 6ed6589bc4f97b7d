# Images drawn at build time: the SVG drawings under assets/images/src become PNG
# files in the build tree (only when a drawing or the drawing tool changes) and are
# bundled into a target's resources under ":/assets/images/".
include_guard(GLOBAL)

# qv_add_images(<target> <resource name> IMAGES <drawing.svg> <name.png> <pixels> ...)
# Each triple draws <name.png> as a <pixels> square and, for high-density screens,
# <name@2x.png> at twice that. <name.png> may hold folders ("onboarding/hero_coin.png").
# The PNG files are left in <build dir>/<resource name>/ for whatever else needs them.
function(qv_add_images target resource)
  cmake_parse_arguments(ARG "" "" "IMAGES" ${ARGN})
  list(LENGTH ARG_IMAGES count)
  math(EXPR spare "${count} % 3")
  if(count EQUAL 0 OR NOT spare EQUAL 0)
    message(FATAL_ERROR "qv_add_images(${target}): IMAGES takes triples <drawing.svg> <name.png> <pixels>")
  endif()
  set(drawings "${PROJECT_SOURCE_DIR}/assets/images/src")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${resource}")
  set(files "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR name_at "${i} + 1")
    math(EXPR pixels_at "${i} + 2")
    list(GET ARG_IMAGES ${i} drawing)
    list(GET ARG_IMAGES ${name_at} name)
    list(GET ARG_IMAGES ${pixels_at} pixels)
    string(REGEX REPLACE "\\.png$" "@2x.png" name_2x "${name}")
    math(EXPR pixels_2x "${pixels} * 2")
    add_custom_command(
      OUTPUT "${out_dir}/${name}" "${out_dir}/${name_2x}"
      COMMAND qv_svg_render "${drawings}/${drawing}"
              "${out_dir}/${name}" ${pixels} "${out_dir}/${name_2x}" ${pixels_2x}
      DEPENDS qv_svg_render "${drawings}/${drawing}"
      COMMENT "Drawing ${name} from ${drawing}"
      VERBATIM)
    list(APPEND files "${out_dir}/${name}" "${out_dir}/${name_2x}")
  endforeach()
  qt_add_resources(${target} "${resource}" PREFIX "/assets/images" BASE "${out_dir}" FILES ${files})
endfunction()
