// draw_picture FONT SCREEN PNG: draws a screen file (screen_file.h) as the PC showed it.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tools/pictures/pc_picture.h"
#include "tools/pictures/screen_file.h"

namespace {

// Names the path in the error, as the stream itself would only report a failed state.
std::ifstream open_input(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path + ": cannot be read");
    }
    return in;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: draw_picture FONT SCREEN PNG\n";
        // Status 2 is a wrong call, 1 a failure while working.
        return 2;
    }
    const std::string font_path = argv[1];
    const std::string screen_path = argv[2];
    const std::string png_path = argv[3];
    try {
        std::ifstream font_file = open_input(font_path);
        const pictures::PcFont font = pictures::PcFont::read(font_file);
        std::ifstream screen_file = open_input(screen_path);
        // The lambda lets the screen be initialised in one step while an error from reading it
        // still gains the file's name.
        pictures::ScreenFile screen = [&] {
            try {
                return pictures::ScreenFile::read(screen_file);
            } catch (const std::runtime_error& error) {
                throw std::runtime_error(screen_path + ": " + error.what());
            }
        }();
        const std::string png = pictures::draw_png(screen, font);
        // Opened only once the picture is complete, so a bad font or screen leaves an existing PNG
        // as it was.
        std::ofstream out(png_path, std::ios::binary | std::ios::trunc);
        out << png;
        // Closed before the check, because buffered bytes may reach the disk only now and a full
        // disk would show only here.
        out.close();
        if (!out) {
            throw std::runtime_error(png_path + ": cannot be written");
        }
    } catch (const std::exception& error) {
        std::cerr << "draw_picture: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
