// sum: adds up 20 numbers typed in the window, with std::cin and std::cout
// as a console program would; Enter ends it.
#include <Graph.h>

#include <iostream>

int main() {
    ShowGraph();
    CaptureConsole(true);
    int sum = 0;
    for (int i = 1; i <= 20; ++i) {
        int number = 0;
        std::cout << "Number " << i << ": ";
        std::cin >> number;
        sum += number;
    }
    std::cout << "The sum is " << sum << ". Press Enter to end.\n";
    std::cin.ignore();
    std::cin.get();
    return 0;
}
