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

    void toggle_maximize() override;
    void start_dragging() override;
    void evaluate_script(std::string script) override;
    void open(const OpenDialogOptions& options, std::function<void(DialogChoice)> done) override;
    Result<void> open_url(const std::string& url) override;
    void post(std::function<void()> task) override;
    Result<void> run(const WindowSpec& window, const WebViewSpec& web_view, SchemeHandler handler) override;

    // Used by the signal handlers of this backend.
    void remember_press(const GdkEventButton* event);
    WebKitWebView* web_view() const { return view_; }
    GtkWindow* window() const { return window_; }
    const WebViewSpec& web_view_spec() const { return web_spec_; }
    const SchemeHandler& scheme_handler() const { return handler_; }
    void build_window(GtkApplication* app);

private:
    WindowSpec window_spec_;
    WebViewSpec web_spec_;
    SchemeHandler handler_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    // The last mouse press in the page: a move-drag the page asks for starts from it.
    guint press_button_ = 0;
    gint press_x_ = 0;
    gint press_y_ = 0;
    guint32 press_time_ = 0;
};

// Registers the application's scheme on a web context (gtk_scheme.cpp).
void register_scheme(WebKitWebContext* context, GtkDesktop& desktop);

}  // namespace tavio::platform::gtk
