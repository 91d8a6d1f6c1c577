/*
 * Keeps one Target, made on first use, that both functions return by reference.
 */
#include "suite_main.h"

Target& mutableTarget()
{
    static Target tested;
    return tested;
}

const Target& target()
{
    return mutableTarget();
}
