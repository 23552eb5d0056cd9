// Its header may name the record.
extern TKeyboardState KeyboardState;
