#pragma once

// OpenGL 1.1 with the extension entry points loaded by GLEW, and GLU.
#include <GL/glew.h>
#include <GL/glu.h>
