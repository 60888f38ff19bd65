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
  # Batches are small so that a one-file change recompiles little, and each
  # holds files of one folder only: a file added to one folder then reshuffles
  # that folder's batches and no other, so file-local names need only be
  # unique within a folder.
  if(QUILLET_UNITY_BUILD)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(absolute "${source}" ABSOLUTE)
      get_filename_component(folder "${absolute}" DIRECTORY)
      file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${folder}")
      string(MAKE_C_IDENTIFIER "${target}_${folder}" key)
      if(NOT DEFINED files_in_${key})
        set(files_in_${key} 0)
      endif()
      math(EXPR batch "${files_in_${key}} / ${QUILLET_UNITY_BATCH_SIZE}")
      math(EXPR files_in_${key} "${files_in_${key}} + 1")
      set_source_files_properties("${absolute}" PROPERTIES UNITY_GROUP "${key}_${batch}")
    endforeach()
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE GROUP)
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
