using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace Parlevo.Internal
{
    // The JSON texts the plug-in reads and writes: objects of texts (and of whole numbers,
    // read) and lists of texts.
    static class Json
    {
        internal static string Object(IDictionary<string, string> values)
        {
            var json = new StringBuilder("{");
            foreach (KeyValuePair<string, string> pair in values)
            {
                if (json.Length > 1)
                {
                    json.Append(',');
                }
                AppendText(json, pair.Key);
                json.Append(':');
                AppendText(json, pair.Value);
            }
            return json.Append('}').ToString();
        }

        internal static string Array(IList<string> items)
        {
            var json = new StringBuilder("[");
            if (items != null)
            {
                for (int i = 0; i < items.Count; i++)
                {
                    if (i > 0)
                    {
                        json.Append(',');
                    }
                    AppendText(json, items[i]);
                }
            }
            return json.Append(']').ToString();
        }

        static void AppendText(StringBuilder json, string text)
        {
            if (text == null)
            {
                json.Append("null");
                return;
            }
            json.Append('"');
            foreach (char c in text)
            {
                switch (c)
                {
                    case '"': json.Append("\\\""); break;
                    case '\\': json.Append("\\\\"); break;
                    case '\n': json.Append("\\n"); break;
                    case '\r': json.Append("\\r"); break;
                    case '\t': json.Append("\\t"); break;
                    default:
                        if (c < 0x20)
                        {
                            json.Append("\\u").Append(((int)c).ToString("x4", CultureInfo.InvariantCulture));
                        }
                        else
                        {
                            json.Append(c);
                        }
                        break;
                }
            }
            json.Append('"');
        }

        // A JSON list of texts as an array; anything else gives an empty array.
        internal static string[] StringArray(string json)
        {
            var items = new List<string>();
            var reader = new Reader(json ?? "");
            if (!reader.ReadList(items))
            {
                return new string[0];
            }
            return items.ToArray();
        }

        // A JSON object of texts and whole numbers (as their digits) by name; null for
        // anything else.
        internal static Dictionary<string, string> FlatObject(string json)
        {
            var fields = new Dictionary<string, string>();
            var reader = new Reader(json ?? "");
            return reader.ReadFlatObject(fields) ? fields : null;
        }

        struct Reader
        {
            readonly string json;
            int at;

            internal Reader(string json)
            {
                this.json = json;
                at = 0;
            }

            internal bool ReadList(List<string> items)
            {
                if (!Skip('['))
                {
                    return false;
                }
                if (Skip(']'))
                {
                    return AtEnd();
                }
                do
                {
                    string item;
                    if (!ReadText(out item))
                    {
                        return false;
                    }
                    items.Add(item);
                } while (Skip(','));
                return Skip(']') && AtEnd();
            }

            internal bool ReadFlatObject(Dictionary<string, string> fields)
            {
                if (!Skip('{'))
                {
                    return false;
                }
                if (Skip('}'))
                {
                    return AtEnd();
                }
                do
                {
                    string name, value;
                    if (!ReadText(out name) || !Skip(':') || !(ReadText(out value) || ReadDigits(out value)))
                    {
                        return false;
                    }
                    fields[name] = value;
                } while (Skip(','));
                return Skip('}') && AtEnd();
            }

            bool ReadDigits(out string digits)
            {
                SkipSpace();
                int start = at;
                while (at < json.Length && json[at] >= '0' && json[at] <= '9')
                {
                    at++;
                }
                digits = json.Substring(start, at - start);
                return at > start;
            }

            bool ReadText(out string text)
            {
                text = null;
                if (!Skip('"'))
                {
                    return false;
                }
                var value = new StringBuilder();
                while (at < json.Length)
                {
                    char c = json[at++];
                    if (c == '"')
                    {
                        text = value.ToString();
                        return true;
                    }
                    if (c != '\\')
                    {
                        value.Append(c);
                        continue;
                    }
                    if (at >= json.Length)
                    {
                        return false;
                    }
                    char escape = json[at++];
                    switch (escape)
                    {
                        case '"': case '\\': case '/': value.Append(escape); break;
                        case 'b': value.Append('\b'); break;
                        case 'f': value.Append('\f'); break;
                        case 'n': value.Append('\n'); break;
                        case 'r': value.Append('\r'); break;
                        case 't': value.Append('\t'); break;
                        case 'u':
                            int code;
                            if (at + 4 > json.Length || !int.TryParse(json.Substring(at, 4), NumberStyles.AllowHexSpecifier,
                                    CultureInfo.InvariantCulture, out code))
                            {
                                return false;
                            }
                            value.Append((char)code);
                            at += 4;
                            break;
                        default:
                            return false;
                    }
                }
                return false;
            }

            bool Skip(char expected)
            {
                SkipSpace();
                if (at < json.Length && json[at] == expected)
                {
                    at++;
                    return true;
                }
                return false;
            }

            bool AtEnd()
            {
                SkipSpace();
                return at == json.Length;
            }

            void SkipSpace()
            {
                while (at < json.Length && (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r'))
                {
                    at++;
                }
            }
        }
    }
}
