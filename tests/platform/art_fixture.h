/*
 * Makes a folder with a unique name in the constructor and deletes it with all its contents in the
 * destructor, so the files last as long as the object. solid builds its SVG text and hands it to
 * write, which puts every file under the same folder path and returns where it lies.
 */
#pragma once
// A throwaway art folder of tiny SVG files for the rendering tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lm::test {

class TempArtDir {
public:
    TempArtDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lollimere-art-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the string's own buffer, and dir_ may
        // take the name only afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
    }
    ~TempArtDir() {
        std::error_code ec;
        // With an error code, a failed removal does not throw out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    TempArtDir(const TempArtDir&) = delete;
    TempArtDir& operator=(const TempArtDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }

    std::filesystem::path write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = dir_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // A canvas of w x h px filled with one colour.
    std::filesystem::path solid(const std::string& relative, int w, int h, const std::string& fill = "#FFFFFF") const {
        return write(relative, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                                   "\" height=\"" + std::to_string(h) + "\"><rect x=\"0\" y=\"0\" width=\"" +
                                   std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill +
                                   "\"/></svg>\n");
    }

private:
    std::filesystem::path dir_;
};

}  // namespace lm::test
