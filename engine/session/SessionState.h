#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "engine/session/SafeXmlDocument.h"

class KlaxtorAudioProcessor;

/**
    The session: the instrument's whole sound as one XML document inside the framework's binary
    block, which the host keeps with its project (the standalone keeps it in its settings).

    Restoring keeps exactly what the session held: the engine takes every stored element value,
    and the host parameters take theirs without echoing them back into the engine, so a value the
    host range cannot hold (or can only approximate) survives. A stored parameter value that
    disagrees with its element beyond the host push's tolerance, or has no element, is one the
    engine takes after the elements. Saving writes each bound parameter as the host push would
    give it for the engine at that moment, so a saved session never disagrees with itself.

    A block that does not hold one complete, well-formed session changes nothing: empty,
    truncated or foreign blocks (the root's name must match exactly), text that is not UTF-8,
    mismatched tags, names that are not XML names, documents nested deeper or holding more names
    or elements than the session ever does, documents with a type declaration or a processing
    instruction past the declaration's place, and blocks larger than any session. Comments and
    CDATA sections of a hand-edited session are read past. Its elements are found by their exact
    names, as the root is: a "delay" is not the echo's "Delay".

    Threads: the message thread or the host's state thread, possibly while audio runs. Engine
    fields are written with atomic exchanges and through the engine's own setters; the parameter
    tree is copied and replaced under its own lock. Never on the audio thread (allocates).
*/
class SessionState
{
public:
    /** Writes the whole session as the framework's binary block. */
    static void write (KlaxtorAudioProcessor& processor, juce::MemoryBlock& destData);

    /** The session document, root "KlaxtorSession". */
    static std::unique_ptr<juce::XmlElement> createDocument (KlaxtorAudioProcessor& processor);

    /** Restores a block; false (and nothing changed, nothing flagged) when it holds no session. */
    static bool read (KlaxtorAudioProcessor& processor, const void* data, int sizeInBytes);

    /** Applies a parsed document; false (nothing changed) when its root is not a session. */
    static bool restore (KlaxtorAudioProcessor& processor, const juce::XmlElement& document);

    /** The document inside a binary block, or null when the block is not one to parse. */
    static std::unique_ptr<juce::XmlElement> decode (const void* data, int sizeInBytes);

    static constexpr const char* rootTag = "KlaxtorSession";

    /** The reader's limits, shared with the preset files. */
    static constexpr int maximumDepth = SafeXmlDocument::maximumDepth;
    static constexpr int maximumTextBytes = SafeXmlDocument::maximumTextBytes;
    static constexpr int maximumNames = SafeXmlDocument::maximumNames;
    static constexpr int maximumElements = SafeXmlDocument::maximumElements;

private:
    static void restoreParameters (KlaxtorAudioProcessor& processor, const juce::XmlElement& stored,
                                   const juce::XmlElement& document);
};
