// What starting any program built as Ostrafel is costs: bench/startup.sh
// measures Ostrafel's run against this one's.
int main()
{
    return 0;
}
