# Shared compile settings for every target of the project.
function(quillet_configure_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  target_compile_definitions(${target} PRIVATE
    QT_NO_KEYWORDS_FOR_SLOTS
    QT_NO_CAST_FROM_BYTEARRAY
    QT_USE_QSTRINGBUILDER)
  # No per-library export macro: symbols keep default visibility.
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  target_compile_options(${target} PRIVATE -include "${PROJECT_SOURCE_DIR}/src/base/common_includes.h")
  # Most of a unit's cost is parsing the Qt, standard-library, JSON and
  # coroutine headers; a unity batch parses them once for several files.
  # Batches are small so that a one-file change recompiles little.
  if(QUILLET_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${QUILLET_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Collects the sources of one layer: every .cpp/.h below the given folders,
# re-globbed at build time so that a new file needs no CMake edit.
function(quillet_collect_sources out)
  set(result)
  foreach(pattern IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${pattern}")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
