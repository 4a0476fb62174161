#pragma once

// First-launch work of the tasbih and zakat tools.
class ToolsStartup
{
public:
    // Seeds the two default tasbihs into ArrayTashbih, where the tasbih
    // store imports them on first use. Counters of an earlier version are
    // never overwritten: nothing is written when ArrayTashbih or
    // Tasbihs_Local_Encoded already holds data.
    static void seedDefaultTasbihs();
};
