// What a value typed into a knob's read-out stands for. The knob's own formatting is the one
// description of its read-out there is, so the reading asks it: which units it writes, how its
// numbers follow the value, which words it shows and where.

#include "KnobComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
enum class Unit
{
    none,
    percent,
    milliseconds,
    seconds,
    hertz,
    semitones,
    decibels,
    note // a note name; the number is its MIDI note (A4 = 69)
};

// A read-out, or the text typed in its place, taken apart.
struct Shown
{
    double number = 0.0;     // as written, a "k" applied: "1.5k" is 1500
    double resolution = 1.0; // one step of its last digit: 100 for "2.2k", 0.01 for "0.50"
    Unit unit = Unit::none;
};

struct UnitName
{
    const char* name; // in lower case
    Unit unit;
};

constexpr UnitName unitNames[] = {
    {"", Unit::none},    {"%", Unit::percent},    {"ms", Unit::milliseconds}, {"s", Unit::seconds},
    {"hz", Unit::hertz}, {"st", Unit::semitones}, {"db", Unit::decibels},
};

// Units of one measure convert into each other.
enum class Measure
{
    plain,
    time,
    frequency,
    semitones,
    level
};

Measure measureOf (Unit unit) noexcept
{
    switch (unit)
    {
        case Unit::milliseconds:
        case Unit::seconds:
            return Measure::time;
        case Unit::hertz:
        case Unit::note:
            return Measure::frequency;
        case Unit::semitones:
            return Measure::semitones;
        case Unit::decibels:
            return Measure::level;
        case Unit::none:
        case Unit::percent:
        default:
            return Measure::plain;
    }
}

// A quantity in its measure's common unit: plain numbers, seconds, hertz, semitones, or the
// gain that a level in decibels stands for.
double toCommon (double number, Unit unit) noexcept
{
    switch (unit)
    {
        case Unit::percent:
            return number / 100.0;
        case Unit::milliseconds:
            return number / 1000.0;
        case Unit::decibels:
            return std::pow (10.0, number / 20.0);
        case Unit::note:
            return 440.0 * std::pow (2.0, (number - 69.0) / 12.0);
        case Unit::none:
        case Unit::seconds:
        case Unit::hertz:
        case Unit::semitones:
        default:
            return number;
    }
}

double fromCommon (double value, Unit unit) noexcept
{
    switch (unit)
    {
        case Unit::percent:
            return value * 100.0;
        case Unit::milliseconds:
            return value * 1000.0;
        case Unit::decibels:
            return 20.0 * std::log10 (value);
        case Unit::note:
            return 69.0 + 12.0 * std::log2 (value / 440.0);
        case Unit::none:
        case Unit::seconds:
        case Unit::hertz:
        case Unit::semitones:
        default:
            return value;
    }
}

double inCommon (const Shown& shown) noexcept
{
    return toCommon (shown.number, shown.unit);
}

// Case and spaces aside, as read-outs and typing may differ in them.
juce::String compact (const juce::String& text)
{
    return text.toLowerCase().removeCharacters (" \t\r\n");
}

// "c#3", "bb2", "e-1" (compacted): the MIDI note.
std::optional<int> readNoteName (const juce::String& text)
{
    static constexpr int pitchClasses[] = {9, 11, 0, 2, 4, 5, 7}; // a to g

    if (text.isEmpty() || text[0] < 'a' || text[0] > 'g')
        return {};

    int note = pitchClasses[text[0] - 'a'];
    int next = 1;

    if (text[next] == '#')
        ++note, ++next;
    else if (text[next] == 'b')
        --note, ++next;

    const auto octave = text.substring (next);
    const auto digits = octave.startsWithChar ('-') ? octave.substring (1) : octave;

    if (digits.isEmpty() || digits.length() > 2 || !digits.containsOnly ("0123456789"))
        return {};

    return note + 12 * (octave.getIntValue() + 1);
}

// Where a number written at the start of `s` ends (sign, digits with one point, an exponent),
// 0 when there is none; `decimals` counts the digits after its point.
int numberEnd (const juce::String& s, int& decimals)
{
    const int length = s.length();
    const auto isDigit = [&] (int at) { return at < length && juce::CharacterFunctions::isDigit (s[at]); };
    int end = 0;

    if (end < length && (s[end] == '-' || s[end] == '+'))
        ++end;

    int digits = 0;
    bool point = false;
    decimals = 0;

    for (; end < length; ++end)
    {
        if (isDigit (end))
        {
            ++digits;
            decimals += point ? 1 : 0;
        }
        else if (s[end] == '.' && !point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }

    if (digits == 0)
        return 0;

    if (end < length && s[end] == 'e')
    {
        int exponentEnd = end + 1;

        if (exponentEnd < length && (s[exponentEnd] == '-' || s[exponentEnd] == '+'))
            ++exponentEnd;

        if (isDigit (exponentEnd))
        {
            while (isDigit (exponentEnd))
                ++exponentEnd;

            end = exponentEnd;
        }
    }

    return end;
}

// A number followed by at most a "k" and a unit, or a note name; nothing else, and nothing that
// is not finite.
std::optional<Shown> readShown (const juce::String& text)
{
    const auto s = compact (text);

    if (const auto note = readNoteName (s))
        return Shown{(double) *note, 1.0, Unit::note};

    int decimals = 0;
    const int end = numberEnd (s, decimals);
    if (end == 0)
        return {};

    const int length = s.length();
    double multiplier = 1.0;
    int unitStart = end;

    if (unitStart < length && s[unitStart] == 'k')
    {
        multiplier = 1000.0;
        ++unitStart;
    }

    const double number = s.substring (0, end).getDoubleValue() * multiplier;
    const auto unitName = s.substring (unitStart);

    if (!std::isfinite (number))
        return {};

    for (const auto& u : unitNames)
        if (unitName == u.name)
            return Shown{number, std::pow (10.0, -decimals) * multiplier, u.unit};

    return {};
}

// A value of the knob and the number its read-out writes for it.
using Reading = std::pair<double, Shown>;

double distance (double a, double b) noexcept
{
    return std::abs (a - b);
}

// The unit a number typed without one counts in: the one the read-out writes now or, while it
// shows a word, the one written nearest along the travel; hertz where it writes notes (a note's
// number is its MIDI note, which nobody types).
Unit unitOfBareNumbers (KnobComponent& knob, const std::vector<Reading>& numbers)
{
    const double now = knob.slider.getValue();
    auto unit = Unit::none;

    if (const auto shownNow = readShown (knob.readOutFor (now)))
        unit = shownNow->unit;
    else if (!numbers.empty())
        unit = std::min_element (numbers.begin(), numbers.end(),
                                 [now] (const Reading& a, const Reading& b)
                                 { return distance (a.first, now) < distance (b.first, now); })
                   ->second.unit;

    return unit == Unit::note ? Unit::hertz : unit;
}

// Beyond this many steps a knob counts as continuous: its steps are not listed.
constexpr int mostListedSteps = 2000;

int countSteps (const juce::Slider& slider)
{
    const double interval = slider.getInterval();

    if (!(interval > 0.0))
        return 0;

    const double span = (slider.getMaximum() - slider.getMinimum()) / interval;
    return span < (double) mostListedSteps ? (int) std::floor (span + 1.0e-9) + 1 : 0;
}

std::optional<double> stepForText (KnobComponent& knob, const juce::String& typed, int steps)
{
    auto& slider = knob.slider;
    const double now = slider.getValue();
    std::optional<double> named; // the step whose read-out the text is, nearest the knob
    std::vector<Reading> numbers;

    for (int i = 0; i < steps; ++i)
    {
        const double step = juce::jmin (slider.getMinimum() + i * slider.getInterval(), slider.getMaximum());
        const auto shown = knob.readOutFor (step);

        if (compact (shown) == typed && (!named || distance (step, now) < distance (*named, now)))
            named = step;

        if (const auto number = readShown (shown))
            numbers.emplace_back (step, *number);
    }

    if (named)
        return named;

    auto number = readShown (typed);
    if (!number)
        return {};

    if (number->unit == Unit::none)
        number->unit = unitOfBareNumbers (knob, numbers);

    const double target = inCommon (*number);
    std::optional<double> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();

    for (const auto& [step, shown] : numbers)
        if (measureOf (shown.unit) == measureOf (number->unit) && distance (inCommon (shown), target) < nearestDistance)
        {
            nearest = step;
            nearestDistance = distance (inCommon (shown), target);
        }

    return nearest;
}

// The numbers the read-out writes at `count` + 1 points spread evenly along the travel.
std::vector<Reading> sampleNumbers (KnobComponent& knob, int count)
{
    std::vector<Reading> numbers;

    for (int i = 0; i <= count; ++i)
    {
        const double value = knob.slider.proportionOfLengthToValue ((double) i / count);

        if (const auto shown = readShown (knob.readOutFor (value)))
            numbers.emplace_back (value, *shown);
    }

    return numbers;
}

// Most read-outs write the value itself or a decimal multiple of it (milliseconds of a knob set
// in seconds, seconds of one set in milliseconds, percent of a level, decibels of a gain), cut
// or rounded to their last digit. The power of ten that every sampled read-out agrees with.
std::optional<int> decimalShift (const std::vector<Reading>& numbers)
{
    for (const int shift : {0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6})
    {
        const double factor = std::pow (10.0, shift);
        const bool agrees = std::all_of (numbers.begin(), numbers.end(),
                                         [factor] (const Reading& r)
                                         {
                                             const double expected = fromCommon (r.first * factor, r.second.unit);
                                             return distance (r.second.number, expected) <=
                                                    1.01 * r.second.resolution + 1.0e-9 * std::abs (expected);
                                         });
        if (agrees)
            return shift;
    }

    return {};
}

// The knob's read-out along its travel (p from 0 to 1), for read-outs that follow the value
// some other steady way.
struct Travel
{
    KnobComponent& knob;
    Measure measure;

    // A stretch of the travel over which the read-out writes one text.
    struct Run
    {
        double from, to; // its first and last points
        double number;   // what it writes, in the common unit
        bool reachesEnd; // it runs into an end of the travel, so its middle is not its number's
    };

    static constexpr int gridSteps = 256;
    static constexpr int halvings = 60;

    double valueAt (double p) const { return knob.slider.proportionOfLengthToValue (juce::jlimit (0.0, 1.0, p)); }
    juce::String textAt (double p) const { return knob.readOutFor (valueAt (p)); }

    std::optional<double> numberAt (double p) const
    {
        if (const auto shown = readShown (textAt (p)); shown && measureOf (shown->unit) == measure)
            return inCommon (*shown);

        return {};
    }

    // The last point from `p` toward `side` (-1 or +1) that shows p's text.
    double edge (double p, double side) const
    {
        const auto text = textAt (p);
        double inside = p, outside = p;

        for (;;)
        {
            outside = juce::jlimit (0.0, 1.0, inside + side / gridSteps);
            if (outside == inside)
                return inside;
            if (textAt (outside) != text)
                break;
            inside = outside;
        }

        for (int i = 0; i < halvings; ++i)
        {
            const double middle = 0.5 * (inside + outside);
            (textAt (middle) == text ? inside : outside) = middle;
        }

        return inside;
    }

    std::optional<Run> runAround (double p) const
    {
        if (p < 0.0 || p > 1.0)
            return {};

        const auto number = numberAt (p);
        if (!number)
            return {};

        const double from = edge (p, -1.0), to = edge (p, 1.0);
        return Run{from, to, *number, from <= 0.0 || to >= 1.0};
    }

    double middleOf (const Run& run) const { return 0.5 * (valueAt (run.from) + valueAt (run.to)); }

    // Where the read-out would write `target`. A read-out that rounds writes its number for the
    // middle of its run, so the value is read off the middles of the runs nearest the target,
    // between or beyond them; a run cut short by an end of the travel has no true middle and is
    // passed over. A target beyond every number the travel shows takes the nearest end.
    std::optional<double> valueShowing (double target) const
    {
        const auto nearest = runNearest (target);
        if (!nearest)
            return {};

        if (!nearest->reachesEnd && nearest->number == target)
            return middleOf (*nearest);

        std::vector<Run> runs;
        const auto keep = [&runs] (const std::optional<Run>& run)
        {
            if (run && !run->reachesEnd)
                runs.push_back (*run);
        };

        keep (nearest);
        for (const double side : {-1.0, 1.0})
            if (const auto beside = runBeside (*nearest, side))
            {
                keep (beside);
                keep (runBeside (*beside, side));
            }

        std::sort (runs.begin(), runs.end(),
                   [target] (const Run& a, const Run& b)
                   { return distance (a.number, target) < distance (b.number, target); });

        for (size_t i = 1; i < runs.size(); ++i)
            if (runs[i].number != runs[0].number)
            {
                const double m0 = middleOf (runs[0]), m1 = middleOf (runs[i]);
                return m0 + (target - runs[0].number) * (m1 - m0) / (runs[i].number - runs[0].number);
            }

        return middleOf (*nearest);
    }

    // The run whose number is nearest `target`: found between the two neighbouring points of an
    // even grid whose numbers lie either side of it, by halving; or, when none do, the end of
    // the travel nearest it.
    std::optional<Run> runNearest (double target) const
    {
        std::optional<double> previous;
        double previousP = 0.0;
        double closest = std::numeric_limits<double>::infinity(), closestP = -1.0;

        for (int i = 0; i <= gridSteps; ++i)
        {
            const double p = (double) i / gridSteps;
            const auto number = numberAt (p);
            if (!number)
                continue;

            if (previous && (*previous - target) * (*number - target) <= 0.0)
                return runAcross (previousP, *previous, p, target);

            // On a tie the point nearer an end of the travel, where a target beyond it belongs.
            if (distance (*number, target) < closest ||
                (distance (*number, target) == closest && std::min (p, 1.0 - p) < std::min (closestP, 1.0 - closestP)))
            {
                closest = distance (*number, target);
                closestP = p;
            }

            previous = number;
            previousP = p;
        }

        return closestP < 0.0 ? std::nullopt : runAround (closestP);
    }

    // Halves from `a` (whose number lies strictly on one side of the target) toward `b` (whose
    // number is on the other side, or is the target) down to where the numbers change.
    std::optional<Run> runAcross (double a, double numberA, double b, double target) const
    {
        double numberB = numberA;

        for (int i = 0; i < halvings; ++i)
        {
            const double middle = 0.5 * (a + b);
            const auto number = numberAt (middle);
            if (!number)
                break;

            if ((*number - target) * (numberA - target) > 0.0)
                a = middle, numberA = *number;
            else
                b = middle, numberB = *number;
        }

        if (const auto atB = numberAt (b))
            numberB = *atB;

        return runAround (distance (numberB, target) <= distance (numberA, target) ? b : a);
    }

    // The run next to `run` on `side` (-1 or +1).
    std::optional<Run> runBeside (const Run& run, double side) const
    {
        const double step = 1.0e-12;
        return runAround (side < 0.0 ? run.from - step : run.to + step);
    }
};

constexpr int sampledReadOuts = 64;

std::vector<Reading> inMeasure (std::vector<Reading> numbers, Measure measure)
{
    numbers.erase (std::remove_if (numbers.begin(), numbers.end(),
                                   [measure] (const Reading& r) { return measureOf (r.second.unit) != measure; }),
                   numbers.end());
    return numbers;
}

std::optional<double> valueForNumber (KnobComponent& knob, Shown typed)
{
    const auto numbers = sampleNumbers (knob, sampledReadOuts);

    if (typed.unit == Unit::none)
        typed.unit = unitOfBareNumbers (knob, numbers);

    const auto measure = measureOf (typed.unit);
    const auto alike = inMeasure (numbers, measure);

    if (alike.empty())
        return {};

    const double target = inCommon (typed);

    // By powers of ten that are exact in binary, so "80 ms" is 0.08 and not a hair beside it.
    if (const auto shift = decimalShift (alike))
        return *shift <= 0 ? target * std::pow (10.0, -*shift) : target / std::pow (10.0, *shift);

    return Travel{knob, measure}.valueShowing (target);
}

// Seven significant digits: more than any read-out writes, and no float noise.
juce::String fullNumberText (double x)
{
    const int wholeDigits = x == 0.0 ? 1 : juce::jmax (1, (int) std::floor (std::log10 (std::abs (x))) + 1);
    auto text = juce::String (x, juce::jlimit (0, 9, 7 - wholeDigits));

    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text == "-0" ? juce::String ("0") : text;
}

std::optional<double> valueShowingWord (KnobComponent& knob, const juce::String& word)
{
    auto& slider = knob.slider;
    const auto shows = [&] (double value) { return compact (knob.readOutFor (value)) == word; };
    const double now = slider.getValue();

    // "OFF", "-inf", "DARK": a word stands for a stretch of the travel, most often at an end.
    for (const double value : {now, slider.getMinimum(), slider.getMaximum()})
        if (shows (value))
            return value;

    std::optional<double> nearest;

    for (int i = 0; i <= Travel::gridSteps; ++i)
        if (const double value = slider.proportionOfLengthToValue ((double) i / Travel::gridSteps);
            shows (value) && (!nearest || distance (value, now) < distance (*nearest, now)))
            nearest = value;

    return nearest;
}
} // namespace

std::optional<double> KnobComponent::valueForText (const juce::String& text)
{
    const auto typed = compact (text);

    if (typed.isEmpty())
        return {};

    std::optional<double> value;

    if (const int steps = countSteps (slider); steps > 0)
        value = stepForText (*this, typed, steps);
    else if (const auto number = readShown (typed))
        value = valueForNumber (*this, *number);
    else
        value = valueShowingWord (*this, typed);

    if (!value || !std::isfinite (*value))
        return {};

    // Adding zero turns a typed "-0" into 0.
    return juce::jlimit (slider.getMinimum(), slider.getMaximum(), *value) + 0.0;
}

juce::String KnobComponent::fullReadOutFor (double value)
{
    const auto shown = readOutFor (value);
    const auto number = readShown (shown);

    if (!number || number->unit == Unit::note || countSteps (slider) > 0)
        return shown;

    const auto shift = decimalShift (inMeasure (sampleNumbers (*this, sampledReadOuts), measureOf (number->unit)));
    if (!shift)
        return shown;

    const double full = fromCommon (value * std::pow (10.0, *shift), number->unit);
    if (!std::isfinite (full))
        return shown;

    // The read-out's own number, its "k" included, gives way to the full one; its unit stays.
    const auto text = shown.trimStart();
    int decimals = 0;
    int end = numberEnd (text, decimals);

    if (end < text.length() && (text[end] == 'k' || text[end] == 'K'))
        ++end;

    return fullNumberText (full) + text.substring (end);
}
