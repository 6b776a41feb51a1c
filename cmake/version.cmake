# The project's version, read by the three projects that compile the engine
# (the desktop build, the browser version, the fuzz targets): the programs
# print it, and the engine's credits show it.
set(VELDRASK_VERSION 0.1.0)
