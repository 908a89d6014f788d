# Shows that the build refuses an include that runs up the layers: one file is compiled with
# the include directories of one layer's library. With only an allowed header it must compile;
# with a header of a layer above added it must fail, and fail because that header is not found.
#
#   cmake -DCXX=... -DINCLUDES_FILE=... -DALLOWED=store/data_store.h -DFORBIDDEN=app/working_context.h
#         -DWORK=dir -P upward_include_check.cmake

file(READ ${INCLUDES_FILE} includes)
string(STRIP "${includes}" includes)
set(flags)
foreach(dir ${includes})
    list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(compile name content result output)
    file(WRITE ${WORK}/${name}.cpp "${content}")
    execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${WORK}/${name}.cpp
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${rc} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile(allowed "#include \"${ALLOWED}\"\n" rc out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the layer's own header ${ALLOWED} does not compile with its include flags:\n${out}")
endif()

compile(upward "#include \"${ALLOWED}\"\n#include \"${FORBIDDEN}\"\n" rc out)
if(rc EQUAL 0)
    message(FATAL_ERROR "${FORBIDDEN} was found with the include flags of a layer below it")
endif()
string(FIND "${out}" "${FORBIDDEN}: No such file or directory" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the upward include failed, but not because the header was not found:\n${out}")
endif()
message(STATUS "refused as it should be: ${FORBIDDEN}")
