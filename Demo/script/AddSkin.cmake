# Makes the demo launcher: a copy of the launcher program carrying every
# picture of the demo skin (and its loading animation) as a resource, so that
# it finds them whatever its current folder. scripts/run.sh adds the stamped
# configuration script to a copy of it.
#   cmake -DTOOL=nivra-tool -DPROGRAM=launcher -DSKIN=pictures-folder -DOUT=file -P AddSkin.cmake
file(COPY_FILE ${PROGRAM} ${OUT}.part)
file(GLOB pictures ${SKIN}/*)
foreach(picture IN LISTS pictures)
  get_filename_component(name ${picture} NAME)
  execute_process(COMMAND ${TOOL} resources add ${OUT}.part ${name} ${picture} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot add ${name} to the demo launcher")
  endif()
endforeach()
file(RENAME ${OUT}.part ${OUT})
