#pragma once

#include <optional>

/**
    What one moving part of a component (a screen, a meter, a read-out) shows, so that the
    component's timer repaints the part only when a paint now would draw it differently, and a
    tick that finds nothing new repaints nothing.

    The state is whatever the part is drawn from, compared with ==. paint() reports the state it
    drew the part from; the timer asks with the state it would draw from now. The part is due
    while that differs from what the last paint drew or from what the last tick saw: the second
    catches a paint of part of the component's area that drew a new state while the rest of the
    part still shows the old one. Before the first tick, the first paint stands for it: the
    window showed the whole component then.

    Message thread only.
*/
template <typename State>
class ShownState
{
public:
    /** From paint: the part was drawn from `state`. */
    void painted (const State& state)
    {
        atPaint = state;

        if (!atTick.has_value())
            atTick = state;
    }

    /** From the timer, with the state a paint would draw now: whether the part must be
        repainted. */
    bool dueAfterTick (const State& now)
    {
        const bool due = !sameAs (atPaint, now) || !sameAs (atTick, now);
        atTick = now;
        return due;
    }

private:
    static bool sameAs (const std::optional<State>& seen, const State& now) { return seen.has_value() && *seen == now; }

    std::optional<State> atPaint, atTick;
};
