// A source that keeps a state record of its own.
constinit TKeyboardState KeyboardState;
