#pragma once
// The operating-system facade: share sheet, external links, quitting, and whether the game runs
// on a device or in the development environment.
#include <string>
#include <vector>

namespace lm {

class System {
public:
    virtual ~System() = default;
    // Offers text to other apps. Only a device has a share sheet; elsewhere this does nothing.
    virtual void share(const std::string& subject, const std::string& text, const std::string& chooserTitle) = 0;
    virtual void openLink(const std::string& url) = 0;
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
    virtual bool onDevice() const = 0;
};

// The desktop: links open in the user's browser; share does nothing; "on a device" is true
// except in the development environment (--dev).
class DesktopSystem final : public System {
public:
    explicit DesktopSystem(bool devEnvironment) : dev_(devEnvironment) {}
    void share(const std::string&, const std::string&, const std::string&) override {}
    void openLink(const std::string& url) override;
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    bool onDevice() const override { return !dev_; }

private:
    bool dev_;
    bool quit_ = false;
};

// Headless sessions and tests: remembers what was asked of it instead of doing it.
class RecordingSystem final : public System {
public:
    explicit RecordingSystem(bool devEnvironment = false) : dev_(devEnvironment) {}
    void share(const std::string& subject, const std::string& text, const std::string&) override {
        shares.push_back(subject + "|" + text);
    }
    void openLink(const std::string& url) override { links.push_back(url); }
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    bool onDevice() const override { return !dev_; }

    std::vector<std::string> shares;
    std::vector<std::string> links;

private:
    bool dev_;
    bool quit_ = false;
};

}  // namespace lm
