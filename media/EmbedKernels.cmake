# cmake -DOUTPUT=file.cpp -DMEDIA=dir -P EmbedKernels.cmake: writes the
# built-in kernel sources (particles.cl, postfx.cl) as C++ string arrays.
file(READ ${MEDIA}/particles.cl particles)
file(READ ${MEDIA}/postfx.cl postfx)
file(WRITE ${OUTPUT} "// Generated from media/particles.cl and media/postfx.cl.\n"
     "#include \"demos/opencl/ClKernels.h\"\n"
     "namespace quarvel {\n"
     "const char kParticlesKernelSource[] = R\"QCLSRC(${particles})QCLSRC\";\n"
     "const char kPostFxKernelSource[] = R\"QCLSRC(${postfx})QCLSRC\";\n"
     "} // namespace quarvel\n")
