// scripts/setup as a user without root meets it: with sudo it installs through sudo, without it
// it stops with a message naming the packages. The commands it calls are small stand-ins on a
// PATH of their own that write down how they were called; nothing is installed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/game_harness.h"

namespace lm {
namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SetupScript : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path bin() const { return dir.path() / "bin"; }

    // A stand-in command that appends its name and arguments to calls.txt and exits with `status`.
    void command(const std::string& name, int status = 0) {
        const auto p = dir.write("bin/" + name, "#!/bin/bash\necho \"" + name + " $*\" >> \"" +
                                                    (dir.path() / "calls.txt").string() + "\"\nexit " +
                                                    std::to_string(status) + "\n");
        ::chmod(p.c_str(), 0755);
    }
    // Runs the script as user 1000 on a PATH holding only the stand-ins and grep; the exit code.
    int run() {
        // Not root, whoever runs the tests.
        const auto id = dir.write("bin/id", "#!/bin/bash\necho 1000\n");
        ::chmod(id.c_str(), 0755);
        std::filesystem::create_symlink("/usr/bin/grep", bin() / "grep");
        const std::string script = (std::filesystem::path(LOLLIMERE_ASSET_DIR).parent_path() / "scripts" / "setup").string();
        const std::string line = "/usr/bin/env -i PATH=" + bin().string() + " /bin/bash " + script + " > " +
                                 (dir.path() / "out.txt").string() + " 2> " + (dir.path() / "err.txt").string();
        const int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string calls() const { return readAll(dir.path() / "calls.txt"); }
    std::string err() const { return readAll(dir.path() / "err.txt"); }
};

TEST_F(SetupScript, WithoutRootItInstallsThroughSudo) {
    command("dpkg-query", 1);  // nothing is installed
    command("sudo");
    command("apt-get");
    EXPECT_EQ(run(), 0) << err();
    EXPECT_NE(calls().find("sudo apt-get update"), std::string::npos) << calls();
    EXPECT_NE(calls().find("sudo apt-get install -y -q --no-install-recommends build-essential"), std::string::npos)
        << calls();
    EXPECT_EQ(calls().find("\napt-get"), std::string::npos) << "apt-get only through sudo";
}

TEST_F(SetupScript, WithoutRootOrSudoItStopsAndNamesThePackages) {
    command("dpkg-query", 1);
    command("apt-get");
    EXPECT_EQ(run(), 1);
    for (const char* name : {"libsdl2-dev", "libbox2d-dev", "libgtest-dev", "fonts-dejavu-core"})
        EXPECT_NE(err().find(name), std::string::npos) << name << " in: " << err();
    EXPECT_NE(err().find("sudo is not available"), std::string::npos) << err();
    EXPECT_EQ(calls().find("apt-get"), std::string::npos) << "nothing was tried: " << calls();
}

}  // namespace
}  // namespace lm
