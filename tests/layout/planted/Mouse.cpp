// A source that reaches into the keyboard's state.
constinit TMouseState MouseState;
void Reach() { KeyboardState.Held.Clear(); }
