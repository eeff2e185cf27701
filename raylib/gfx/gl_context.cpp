// gl_context.cpp - the current context's dialect and facts (gl_context.h).
#include "gfx/gl_context.h"

#include <cstdio>
#include <cstring>

#include "gfx/gl.h"

// Names the headers of some builds lack (WebGL's has no profiles, and no Mesa names).
#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif
#ifndef GL_CONTEXT_CORE_PROFILE_BIT
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif
#ifndef GL_DEPTH_COMPONENT24
#define GL_DEPTH_COMPONENT24 0x81A6 // GL_DEPTH_COMPONENT24_OES in ES 2.0
#endif

namespace rl::gl {
namespace {

ContextFacts facts;

// The context's kind and version, from its GL_VERSION: "4.5 (Core Profile) Mesa ...",
// "OpenGL ES 3.2 Mesa ...", "OpenGL ES 3.0 (WebGL 2.0 ...)".
struct Version {
    bool es = false;
    int major = 0, minor = 0;
    bool AtLeast(int wantMajor, int wantMinor) const
    {
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    }
};

bool ParseVersion(const char *text, const char *prefix, Version *version)
{
    if (!text) return false;
    const size_t length = std::strlen(prefix);
    if (std::strncmp(text, prefix, length) != 0) return false;
    return std::sscanf(text + length, "%d.%d", &version->major, &version->minor) == 2;
}

Version ContextVersion()
{
    const char *text = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    Version version;
    if (ParseVersion(text, "OpenGL ES ", &version))
        version.es = true;
    else
        ParseVersion(text, "", &version);
    return version;
}

// GLSL's version, from GL_SHADING_LANGUAGE_VERSION ("1.20", "4.50", "OpenGL ES GLSL
// ES 1.0.16"): major * 100 + minor.
int ShadingVersion()
{
    const char *text = reinterpret_cast<const char *>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (!text) return 0;
    while (*text && (*text < '0' || *text > '9')) text++;
    int major = 0, minor = 0;
    return std::sscanf(text, "%d.%d", &major, &minor) == 2 ? major * 100 + minor : 0;
}

// Whether the context lists the extension: one name at a time from 3.0 on, where
// the one string is gone from core contexts; the one string before.
bool HasExtension(const Version &version, const char *name)
{
    if (version.major >= 3) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; i++) {
            const char *extension =
                reinterpret_cast<const char *>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (extension && std::strcmp(extension, name) == 0) return true;
        }
        return false;
    }
    const char *list = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(name);
    for (const char *at = list ? std::strstr(list, name) : nullptr; at;
         at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

std::string Offers(const Version &version)
{
    return std::string("the context offers ") + (version.es ? "OpenGL ES " : "OpenGL ") +
           std::to_string(version.major) + "." + std::to_string(version.minor);
}

} // namespace

std::string ContextRefusal(GlDialect dialect)
{
    const GlDialectInfo &info = DescribeGlDialect(dialect);
    const Version version = ContextVersion();
    if (version.major == 0) return "the context names no version";
    if (version.es != info.es || !version.AtLeast(info.major, info.minor)) return Offers(version);
    if (dialect == GlDialect::Gl33Core) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        if (!(profile & GL_CONTEXT_CORE_PROFILE_BIT))
            return Offers(version) + " without a core profile";
    }
    if (dialect == GlDialect::Gl21) {
        const int glsl = ShadingVersion();
        if (glsl < 120)
            return Offers(version) + " with GLSL " + std::to_string(glsl / 100) + "." +
                   std::to_string(glsl % 100);
        // Framebuffer objects are core from 3.0; before, an extension gives them.
        if (!version.AtLeast(3, 0) && !HasExtension(version, "GL_ARB_framebuffer_object") &&
            !HasExtension(version, "GL_EXT_framebuffer_object"))
            return Offers(version) + " without framebuffer objects";
    }
    return "";
}

void UseContext(GlDialect dialect)
{
    const Version version = ContextVersion();
    facts = ContextFacts{};
    facts.dialect = &DescribeGlDialect(dialect);
    const bool es2 = version.es && version.major < 3;
    facts.repeatAnySize = !es2 || HasExtension(version, "GL_OES_texture_npot");
    // The same 8-bit texels either way, but llvmpipe stores an unsized GL_RGBA apart
    // from its window's format and samples and draws into it about a quarter slower.
    facts.sizedTextureFormats = !es2 || (HasExtension(version, "GL_OES_required_internalformat") &&
                                         HasExtension(version, "GL_OES_rgb8_rgba8"));
    facts.depthFormat = !es2 || HasExtension(version, "GL_OES_depth24") ? GL_DEPTH_COMPONENT24
                                                                        : GL_DEPTH_COMPONENT16;
    // Mesa's desktop GL only; WebGL is never asked (each query is a round trip there).
    facts.packInvert = !version.es && HasExtension(version, "GL_MESA_pack_invert");
    facts.blit = version.major >= 3 ||
                 (!version.es && (HasExtension(version, "GL_ARB_framebuffer_object") ||
                                  HasExtension(version, "GL_EXT_framebuffer_blit")));
}

void ForgetContext()
{
    facts = ContextFacts{};
}

const ContextFacts &Context()
{
    return facts;
}

} // namespace rl::gl
