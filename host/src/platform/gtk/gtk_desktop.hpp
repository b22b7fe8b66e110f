#pragma once
// The GTK 3 + WebKitGTK 4.1 backend of the platform interface.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/desktop.hpp"

namespace tavio::platform::gtk {

class GtkDesktop final : public Desktop {
public:
    GtkDesktop() = default;
    ~GtkDesktop() override;

    void toggleMaximize() override;
    void startDragging() override;
    void evaluateScript(std::string script) override;
    void open(const OpenDialogOptions& options, std::function<void(DialogChoice)> done) override;
    Result<void> openUrl(const std::string& url) override;
    void post(std::function<void()> task) override;
    Result<void> run(const WindowSpec& window, const WebViewSpec& webView, SchemeHandler handler) override;

    // Used by the signal handlers of this backend.
    void rememberPress(const GdkEventButton* event);
    WebKitWebView* webView() const { return view_; }
    GtkWindow* window() const { return window_; }
    const WebViewSpec& webViewSpec() const { return webSpec_; }
    const SchemeHandler& schemeHandler() const { return handler_; }
    void buildWindow(GtkApplication* app);

private:
    WindowSpec windowSpec_;
    WebViewSpec webSpec_;
    SchemeHandler handler_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    // The last mouse press in the page: a move-drag the page asks for starts from it.
    guint pressButton_ = 0;
    gint pressX_ = 0;
    gint pressY_ = 0;
    guint32 pressTime_ = 0;
};

// Registers the application's scheme on a web context (gtk_scheme.cpp).
void registerScheme(WebKitWebContext* context, GtkDesktop& desktop);

}  // namespace tavio::platform::gtk
