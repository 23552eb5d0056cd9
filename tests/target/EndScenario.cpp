// A program that ends with a picture still the target, having drawn on it.
#include "Graph.h"

int main() {
    if (!BeginPicture(64, 64))
        return 2;
    DrawCircle(32, 32, 20);
    WriteText(4, 4, "end");
    return 0;
}
