s = ''
i = 0
while i < 40000:
    s = s + 'ab'
    i = i + 1
print(len(s))
