// jpeg_load_program FILE: a program that loads a picture and nothing more;
// exit status 0 when it loads. Its import table is what the library's JPEG
// decoding adds to every program's.
#include <Graph.h>

int main(int argc, char** argv) {
    return argc == 2 && !LoadPicture(argv[1]).Pixels.empty() ? 0 : 1;
}
