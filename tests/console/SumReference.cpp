// The picture examples/sum shows once it has added the numbers 3, 6, ... 60:
// its transcript printed on a fresh canvas, saved as a BMP file.
//   sum_reference OUT.bmp
#include <Graph.h>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::string transcript;
    int sum = 0;
    for (int i = 1; i <= 20; ++i) {
        transcript += "Number " + std::to_string(i) + ": " + std::to_string(3 * i) + "\n";
        sum += 3 * i;
    }
    transcript += "The sum is " + std::to_string(sum) + ". Press Enter to end.\n";
    PrintText(transcript);
    return SaveGraph(argv[1]) ? 0 : 1;
}
