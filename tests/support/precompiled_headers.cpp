// The program that the tree's precompiled GoogleTest header is made for; the test
// programs take the header from it, and it does nothing itself.
int main() {
    return 0;
}
