using System.Runtime.CompilerServices;

// The editor hooks drain and reset the runtime before a script reload.
[assembly: InternalsVisibleTo("Parlevo.Editor")]
