/*
 * Converts between property list XML text and a tree of juce::var values. For reading, parse
 * checks the plist wrapper and parseValue recurses through the nested elements; for writing, write
 * emits the wrapper and writeValue recurses the other way. A malformed value at any depth fails
 * the whole parse, so callers get a complete tree or a void var. Dictionaries are
 * reference-counted juce::DynamicObject instances, so a change made through set shows in other
 * vars that refer to the same object.
 */
#include "PropertyList.h"

#include "OutsideInput.h"

namespace zq::plist
{
namespace
{
    // On false, out may already hold part of the value; parse drops it and returns a void var
    // instead.
    bool parseValue (const juce::XmlElement& e, juce::var& out, int depth)
    {
        // Bounds the recursion, and with it the stack: the root value is depth 0, so nesting down
        // to depth 64 is accepted and depth 65 fails.
        if (depth > 64)
            return false;
        const auto tag = e.getTagName();
        if (tag == "dict")
        {
            // The object goes into out before its entries are read, so it is owned on every early
            // return and the raw pointer stays valid during the loop.
            auto* object = new juce::DynamicObject();
            out = juce::var (object);
            const juce::XmlElement* child = e.getFirstChildElement();
            while (child != nullptr)
            {
                // Keys and values are siblings, so a pass consumes two elements. A value without a
                // key, a key without a value and an empty key fail the whole list; a repeated key
                // keeps the last value.
                if (child->getTagName() != "key")
                    return false;
                const auto key = child->getAllSubText();
                child = child->getNextElement();
                if (child == nullptr || key.isEmpty())
                    return false;
                juce::var value;
                if (! parseValue (*child, value, depth + 1))
                    return false;
                object->setProperty (key, value);
                child = child->getNextElement();
            }
            return true;
        }
        if (tag == "array")
        {
            juce::Array<juce::var> items;
            for (auto* child : e.getChildIterator())
            {
                juce::var value;
                if (! parseValue (*child, value, depth + 1))
                    return false;
                items.add (value);
            }
            out = items;
            return true;
        }
        const auto text = e.getAllSubText().trim();
        if (tag == "integer")
        {
            // At most 18 digits keeps the number below 10^18, which fits 64 bits with either sign.
            // A lone "-" leaves no digits and is refused, as is a leading "+".
            const auto digits = text.startsWith ("-") ? text.substring (1) : text;
            if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 18)
                return false;
            out = (juce::int64) text.getLargeIntValue();
            return true;
        }
        if (tag == "real")
        {
            out = text.getDoubleValue();
            return true;
        }
        if (tag == "string")
        {
            // Read again without trimming, because spaces at the ends belong to the string.
            out = e.getAllSubText();
            return true;
        }
        if (tag == "true" || tag == "false")
        {
            out = tag == "true";
            return true;
        }
        if (tag == "data")
        {
            // Base64 in property lists is often wrapped and indented, so the white space has to go
            // before decoding.
            juce::MemoryOutputStream decoded;
            if (! juce::Base64::convertFromBase64 (decoded, text.removeCharacters (" \t\r\n")))
                return false;
            out = decoded.getMemoryBlock();
            return true;
        }
        return false;
    }

    juce::String escaped (const juce::String& text)
    {
        // The ampersand must be replaced first; otherwise "<" would become "&lt;" and then
        // "&amp;lt;".
        return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
    }

    void writeValue (juce::String& out, const juce::var& v, int indent)
    {
        const juce::String pad = juce::String::repeatedString ("\t", indent);
        // Types without a branch of their own, a void value included, end in the last branch and
        // are written as a string.
        if (auto* object = v.getDynamicObject())
        {
            out << pad << "<dict>\n";
            for (const auto& p : object->getProperties())
            {
                out << pad << "\t<key>" << escaped (p.name.toString()) << "</key>\n";
                writeValue (out, p.value, indent + 1);
            }
            out << pad << "</dict>\n";
        }
        else if (auto* array = v.getArray())
        {
            out << pad << "<array>\n";
            for (const auto& item : *array)
                writeValue (out, item, indent + 1);
            out << pad << "</array>\n";
        }
        else if (v.isBool())
            out << pad << ((bool) v ? "<true/>" : "<false/>") << "\n";
        else if (v.isInt() || v.isInt64())
            out << pad << "<integer>" << juce::String ((juce::int64) v) << "</integer>\n";
        else if (v.isDouble())
            out << pad << "<real>" << juce::String ((double) v) << "</real>\n";
        else if (auto* block = v.getBinaryData())
            out << pad << "<data>" << juce::Base64::toBase64 (block->getData(), block->getSize()) << "</data>\n";
        else
            out << pad << "<string>" << escaped (v.toString()) << "</string>\n";
    }
} // namespace

juce::var parse (const juce::String& xmlText, juce::String* error)
{
    const auto fail = [error] (const juce::String& why)
    {
        if (error != nullptr)
            *error = why;
        return juce::var();
    };
    // Must stay alive until the end of the function, because root refers into it.
    const auto document = dizoda::outside::xml (xmlText, dizoda::outside::Kind::propertyList);
    const auto& root = document.xml;
    if (root == nullptr)
        return fail (document.error);
    if (root->getTagName() != "plist" || root->getNumChildElements() != 1)
        return fail ("Not a property list");
    juce::var value;
    if (! parseValue (*root->getFirstChildElement(), value, 0))
        return fail ("Malformed property list");
    return value;
}

juce::String write (const juce::var& root)
{
    juce::String out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<plist version=\"1.0\">\n";
    writeValue (out, root, 0);
    out << "</plist>\n";
    return out;
}

juce::var makeDictionary() { return juce::var (new juce::DynamicObject()); }

// A key whose stored value is void still counts as present; a var that is not a dictionary has no
// keys.
bool has (const juce::var& dictionary, const juce::String& key)
{
    auto* object = dictionary.getDynamicObject();
    return object != nullptr && object->hasProperty (key);
}

// Does nothing when the var is not a dictionary, so create it with makeDictionary first.
void set (juce::var& dictionary, const juce::String& key, const juce::var& value)
{
    if (auto* object = dictionary.getDynamicObject())
        object->setProperty (key, value);
}
} // namespace zq::plist
