// Resolving and feeding the uniforms that read sync tracks.
#include "render/TrackUniforms.h"
#include <GL/glew.h>
#include <string_view>
#include "document/SyncTrack.h"

namespace {

// Only a plain float of a track's name is fed: a vec3 or an array of that
// name is the shader's own and glUniform1f would be an error on it.
void resolve(TrackUniforms& uniforms, GLuint program, const SyncTracks& tracks) {
    for (const auto& entry : uniforms.fed) glUniform1f(entry.second, 0.0f);
    uniforms.fed.clear();
    uniforms.tracks = &tracks;
    uniforms.namesVersion = tracks.namesVersion();
    if (tracks.empty()) return;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLchar name[SyncTrack::maxNameLength + 2];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof name, &length, &size, &type, name);
        if (type != GL_FLOAT || size != 1 || length > GLsizei(SyncTrack::maxNameLength)) continue;
        const SyncTrack* track = tracks.find(std::string_view(name, size_t(length)));
        if (track) uniforms.fed.emplace_back(track, glGetUniformLocation(program, name));
    }
}

}  // namespace

void setTrackUniforms(TrackUniforms& uniforms, uint32_t program, const SyncTracks& tracks,
                      float beat) {
    if (uniforms.tracks != &tracks || uniforms.namesVersion != tracks.namesVersion())
        resolve(uniforms, program, tracks);
    for (const auto& entry : uniforms.fed) glUniform1f(entry.second, entry.first->valueAt(beat));
}
