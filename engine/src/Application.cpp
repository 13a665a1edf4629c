#include "engine/Application.h"

#include "engine/Log.h"

namespace engine {
namespace {

Application* g_application = nullptr;
GLContextAttrs g_glContextAttrs;

}  // namespace

Application::Application() {
    if (g_application) logWarning("app", "a second Application replaces the first");
    g_application = this;
}

Application::~Application() {
    // An older application destroyed after a newer one must not clear the newer one's pointer.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_glContextAttrs = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return g_glContextAttrs; }

}  // namespace engine
