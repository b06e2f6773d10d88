a = []
i = 0
while i < 1000000:
    a.append(i)
    i = i + 1
s = 0
i = 0
n = len(a)
while i < n:
    s = s + a[i]
    i = i + 1
print(s)
