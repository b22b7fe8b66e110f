#pragma once
// The small platform interface the host is written against: one window with one web
// view, native dialogs, the system's URL handler, and the main loop. One backend folder
// per platform implements it (gtk/ today); nothing outside platform/ sees a window kit.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/scheme.hpp"

namespace tavio::platform {

struct WindowSpec {
    std::string label = "main";
    std::string title;
    int width = 0;  // inner size in logical pixels
    int height = 0;
    int minWidth = 0;
    int minHeight = 0;
    // Where the window buttons sit when the page is drawn under the title bar (a macOS
    // backend; the Linux window has the system's title bar above the page).
    int controlsX = 0;
    int controlsY = 0;
};

struct WebViewSpec {
    std::string scheme;       // the application's own URI scheme, e.g. "tavio"
    std::string startPath;   // e.g. "/index.html"
    std::string userScript;  // runs before any script of every page
    bool automation = false;  // let a WebDriver session drive the window
};

struct OpenDialogOptions {
    bool directory = false;
    bool multiple = false;
    std::string title;
    std::string defaultPath;
};

// The chosen paths, or nothing when the user cancelled.
using DialogChoice = std::optional<std::vector<std::string>>;

class Window {
public:
    virtual ~Window() = default;
    // Main thread. Both act on the window the page is in.
    virtual void toggleMaximize() = 0;
    virtual void startDragging() = 0;
};

class WebView {
public:
    virtual ~WebView() = default;
    // Any thread; scripts run in the page in the order they were given.
    virtual void evaluateScript(std::string script) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Main thread; `done` runs on the main thread.
    virtual void open(const OpenDialogOptions& options, std::function<void(DialogChoice)> done) = 0;
};

class Opener {
public:
    virtual ~Opener() = default;
    // Opens a URL in the system's default handler (browser, mail program, dialler).
    virtual Result<void> openUrl(const std::string& url) = 0;
};

class Desktop : public Window, public WebView, public Dialogs, public Opener {
public:
    using SchemeHandler = std::function<void(const SchemeRequest&, SchemeResponder)>;

    // Any thread: runs `task` on the main thread.
    virtual void post(std::function<void()> task) = 0;

    // Creates the window, loads the start page and runs the event loop until the
    // window is closed. Scheme requests arrive on the main thread.
    virtual Result<void> run(const WindowSpec& window, const WebViewSpec& webView, SchemeHandler handler) = 0;
};

// The backend of this platform. Fails when no display can be opened.
Result<std::unique_ptr<Desktop>> createDesktop(int& argc, char**& argv);

// True when a display is there to open a window on.
bool displayAvailable();

}  // namespace tavio::platform
