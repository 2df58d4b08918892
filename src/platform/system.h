#pragma once
// The operating-system facade: share sheet, external links, the clipboard, quitting, and whether
// the game runs on a device or in the development environment.
#include <string>
#include <vector>

namespace lm {

class System {
public:
    virtual ~System() = default;
    // A phone has a share sheet and a store app; the desktop has neither, and offers the store's
    // web page and the clipboard instead.
    virtual bool isPhone() const = 0;
    // Offers text to other apps through the share sheet. Only a phone has one; elsewhere this
    // does nothing.
    virtual void share(const std::string& subject, const std::string& text, const std::string& chooserTitle) = 0;
    virtual void openLink(const std::string& url) = 0;
    // Puts text on the clipboard; false when it could not be done.
    virtual bool copyToClipboard(const std::string& text) = 0;
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    virtual bool onDevice() const = 0;
};

// The desktop: web links open in the user's browser, text goes to the system clipboard; there is
// no share sheet. "On a device" is true except in the development environment (--dev).
class DesktopSystem final : public System {
public:
    explicit DesktopSystem(bool devEnvironment) : dev_(devEnvironment) {}
    bool isPhone() const override { return false; }
    void share(const std::string&, const std::string&, const std::string&) override {}
    void openLink(const std::string& url) override;
    bool copyToClipboard(const std::string& text) override;
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    bool onDevice() const override { return !dev_; }

private:
    bool dev_;
    bool quit_ = false;
};

// Headless sessions and tests: remembers what was asked of it instead of doing it. It stands for
// the desktop, or for a phone when made as one.
class RecordingSystem final : public System {
public:
    explicit RecordingSystem(bool devEnvironment = false, bool phone = false) : dev_(devEnvironment), phone_(phone) {}
    bool isPhone() const override { return phone_; }
    void share(const std::string& subject, const std::string& text, const std::string&) override {
        if (phone_) shares.push_back(subject + "|" + text);
    }
    void openLink(const std::string& url) override { links.push_back(url); }
    bool copyToClipboard(const std::string& text) override {
        copied.push_back(text);
        return true;
    }
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    bool onDevice() const override { return !dev_; }

    std::vector<std::string> shares;
    std::vector<std::string> links;
    std::vector<std::string> copied;

private:
    bool dev_;
    bool phone_;
    bool quit_ = false;
};

}  // namespace lm
