# The file beside CMake's install manifest that lists the directories an
# installation created. A component installation (cmake --install --component
# NAME) keeps its own manifest and its own list, as CMake names them.
function(knbox_install_record build_dir component out_manifest out_dirs)
  set(suffix "")
  if(component)
    set(suffix "_${component}")
  endif()
  set(${out_manifest} "${build_dir}/install_manifest${suffix}.txt" PARENT_SCOPE)
  set(${out_dirs} "${build_dir}/install_dirs${suffix}.txt" PARENT_SCOPE)
endfunction()
