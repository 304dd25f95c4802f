# The OpenCL demos' kernels: media/*.cl are installed into bin/media beside
# the programs (the demos read them from there), and the particle and
# post-processing sources are also compiled into the viewer as the built-in
# sources used when the files are missing. Included by viewer/CMakeLists.txt.
set(QUARVEL_CL_KERNEL_FILES particles.cl postfx.cl qjulia_kernel.cl)
set(QUARVEL_CL_MEDIA_DIR ${CMAKE_BINARY_DIR}/bin/media)
set(QUARVEL_CL_INSTALLED)
foreach(f ${QUARVEL_CL_KERNEL_FILES})
    add_custom_command(
        OUTPUT ${QUARVEL_CL_MEDIA_DIR}/${f}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QUARVEL_CL_MEDIA_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/media/${f} ${QUARVEL_CL_MEDIA_DIR}/${f}
        DEPENDS ${CMAKE_SOURCE_DIR}/media/${f}
        COMMENT "Installing media/${f}"
        VERBATIM)
    list(APPEND QUARVEL_CL_INSTALLED ${QUARVEL_CL_MEDIA_DIR}/${f})
endforeach()
add_custom_target(opencl_kernels ALL DEPENDS ${QUARVEL_CL_INSTALLED})

set(QUARVEL_CL_SOURCES_CPP ${CMAKE_BINARY_DIR}/generated/ClKernelSources.cpp)
add_custom_command(
    OUTPUT ${QUARVEL_CL_SOURCES_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${QUARVEL_CL_SOURCES_CPP} -DMEDIA=${CMAKE_SOURCE_DIR}/media
            -P ${CMAKE_SOURCE_DIR}/media/EmbedKernels.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/media/EmbedKernels.cmake ${CMAKE_SOURCE_DIR}/media/particles.cl
            ${CMAKE_SOURCE_DIR}/media/postfx.cl
    COMMENT "Embedding the built-in OpenCL kernels"
    VERBATIM)
target_sources(quarvel_viewer PRIVATE ${QUARVEL_CL_SOURCES_CPP})
add_dependencies(quarvel_viewer opencl_kernels)
