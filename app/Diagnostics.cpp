// Start-up diagnostics: the directory listing and pending GL errors.
#include "app/Diagnostics.h"
#include <GL/glew.h>
#include <dirent.h>
#include <cstdio>

void printDirectory(const char* path) {
    DIR* directory = opendir(path);
    if (!directory) return;
    while (const dirent* entry = readdir(directory)) std::printf("%s\n", entry->d_name);
    closedir(directory);
}

void checkGlErrors(const char* label) {
    // A lost context can report an error forever; bound the loop.
    for (int i = 0; i < 64; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) return;
        std::printf("ERROR! %s: %x\n", label, error);
    }
}
